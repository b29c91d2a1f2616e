// A field that one thread writes whole and another reads at its next vector: the
// message thread sets a player's sound, region and pitch while the audio thread
// renders it. Reads and writes keep the syntax of a plain field; each one is a
// single atomic access (release on write, acquire on read), so a new sound's
// pointer is never seen before the samples behind it.
#pragma once

#include <atomic>
#include <type_traits>

template <typename T> class SharedValue
{
public:
    SharedValue(T v = T()) : value_(v) {}
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;

    T load() const { return value_.load(std::memory_order_acquire); }
    void store(T v) { value_.store(v, std::memory_order_release); }

    operator T() const { return load(); }
    SharedValue& operator=(T v)
    {
        store(v);
        return *this;
    }

    // Read-modify-write steps are a read and a write, as with a plain field.
    SharedValue& operator+=(T v)
    {
        store(load() + v);
        return *this;
    }
    SharedValue& operator-=(T v)
    {
        store(load() - v);
        return *this;
    }
    SharedValue& operator++()
    {
        store(load() + 1);
        return *this;
    }
    SharedValue& operator--()
    {
        store(load() - 1);
        return *this;
    }
    T operator++(int)
    {
        const T old = load();
        store(old + 1);
        return old;
    }
    T operator--(int)
    {
        const T old = load();
        store(old - 1);
        return old;
    }

    template <typename U = T, typename = std::enable_if_t<std::is_pointer<U>::value>>
    U operator->() const
    {
        return load();
    }

private:
    std::atomic<T> value_;
};
