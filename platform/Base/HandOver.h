#pragma once

// Hand-overs between threads that ThreadSanitizer cannot see: Debian's Qt is
// not instrumented, so the lock of its queued-signal hand-over is invisible
// and what one thread wrote before it posted looks unsynchronised with what
// the receiving thread reads. The sender tells it HandOver(object) before it
// posts, the receiver TakeOver(object) before it reads; a real race around
// the hand-over still shows. Nothing outside ThreadSanitizer builds.

#if defined(ORKA_TSAN)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace Base {

inline void HandOver(const void* object)
{
#if defined(ORKA_TSAN)
    __tsan_release(const_cast<void*>(object));
#else
    (void)object;
#endif
}

inline void TakeOver(const void* object)
{
#if defined(ORKA_TSAN)
    __tsan_acquire(const_cast<void*>(object));
#else
    (void)object;
#endif
}

// A record another thread lends while it waits for us (a blocking queued
// call): taken over for the scope, handed back at its end, whatever the path.
class CBorrowed
{
public:
    explicit CBorrowed(const void* record) : m_record(record) { TakeOver(m_record); }
    ~CBorrowed() { HandOver(m_record); }
    CBorrowed(const CBorrowed&) = delete;
    CBorrowed& operator=(const CBorrowed&) = delete;

private:
    const void* m_record;
};

// The lender's side: hands the record over, runs the blocking call, takes it back.
template <class Call>
void LendWhile(const void* record, Call call)
{
    HandOver(record);
    call();
    TakeOver(record);
}

} // namespace Base
