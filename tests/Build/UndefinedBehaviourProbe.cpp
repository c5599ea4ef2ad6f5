// A signed overflow the sanitizer build must stop at (see UndefinedBehaviour.cmake).
#include <climits>
#include <cstdio>

int main(int argc, char**)
{
    volatile int largest = INT_MAX;
    const int sum = largest + argc;
    std::printf("the program went on after the overflow: %d\n", sum);
    return 0;
}
