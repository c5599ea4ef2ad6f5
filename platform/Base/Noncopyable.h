#pragma once

namespace Base {

// Marker base of a class that is never copied or assigned.
class CNoncopyable
{
protected:
    CNoncopyable() = default;
    ~CNoncopyable() = default;

public:
    CNoncopyable(const CNoncopyable&) = delete;
    CNoncopyable& operator=(const CNoncopyable&) = delete;
};

// Marker of a class whose instances do their own (or no) locking; it has no
// behaviour of its own: it is constructed and destroyed only.
class CNonThreadSafe
{
protected:
    CNonThreadSafe() = default;
    ~CNonThreadSafe() = default;
};

} // namespace Base
