// tablica.h - TTablica1D, the growable array every program keeps its lists in.
//
// Interface:
//   TTablica1D<T> a(initial, step);  capacity `initial` (10 when negative),
//                                    growth step `step` (10 unless > 0)
//   a[i]            writable index: grows the array so that element i exists
//                   (count becomes at least i + 1, even on a read)
//   ca[i]           const index: element i when 0 <= i < count, else element 0;
//                   never grows
//   a += x          appends a copy of x at index count
//   a.ClearFrom(n)  count = n; nothing is destroyed, the storage is kept
//   a.Numitem()     count;   a.Capacity()  slots allocated
//   a.Data(), (T*)a the storage itself (the key/version list sorts it in place)
//
// Contract: the storage always holds exactly Capacity() elements; class
// element types have every slot constructed, plain ones start zeroed (so no
// index ever reads a value that was never set). Growth is by index, not by
// doubling: reaching index i on a full array allocates i + step + 1 slots,
// assigns the used elements into them in ascending order and frees the old
// storage. Assignment empties the target and fills it from the last element
// down, so the target grows at most once and keeps its own step.
// Self-assignment does nothing. A negative writable index designates element
// 0; on an array without storage the const index returns a default element
// kept aside, and the writable one first allocates the storage, so no index
// ever reaches memory the array does not own. Allocation failures are the
// platform's (std::bad_alloc).
#pragma once

#include <climits>
#include <memory>
#include <new>
#include <utility>

template <class T>
class TTablica1D {
  public:
    // TTablica1D - an empty array with `initial` slots allocated at once
    explicit TTablica1D(int initial = 10, int step = 10)
        : count_(0), capacity_(initial < 0 ? 10 : initial), step_(step > 0 ? step : 10) {
        if (capacity_ > 0) data_.reset(new T[capacity_]());
    }

    // TTablica1D - a copy with the other's capacity, step and elements
    TTablica1D(const TTablica1D& other) : count_(0), capacity_(other.capacity_), step_(other.step_) {
        if (capacity_ > 0) data_.reset(new T[capacity_]());
        for (int i = 0; i < other.count_; ++i) data_[i] = other.data_[i];
        count_ = other.count_;
    }

    // operator= - refill from the other array, last element first
    TTablica1D& operator=(const TTablica1D& other) {
        if (this == &other) return *this;
        count_ = 0;
        for (int i = other.count_ - 1; i >= 0; --i) (*this)[i] = other.data_[i];
        return *this;
    }

    ~TTablica1D() = default;

    // operator[] - element i, growing the array so that it exists
    T& operator[](int i) {
        if (i < 0) {
            if (capacity_ == 0) grow(0);
            return data_[0];
        }
        if (i >= capacity_) grow(i);
        if (i >= count_) count_ = i + 1;
        return data_[i];
    }

    // operator[] - element i when in use, else element 0; never grows
    const T& operator[](int i) const {
        if (capacity_ == 0) return none();
        if (i < 0 || i >= count_) return data_[0];
        return data_[i];
    }

    // operator+= - append a copy of x
    TTablica1D& operator+=(const T& x) {
        if (count_ >= capacity_) {
            T copy(x);  // x may live in the storage that growth frees
            (*this)[count_] = std::move(copy);
        } else {
            (*this)[count_] = x;
        }
        return *this;
    }

    // ClearFrom - forget the elements from n on, keeping the storage
    void ClearFrom(int n) {
        if (n >= 0 && n <= count_) count_ = n;
    }

    // Numitem - number of elements in use
    int Numitem() const { return count_; }
    // Capacity - number of slots allocated
    int Capacity() const { return capacity_; }
    // Step - growth step
    int Step() const { return step_; }

    // Data - the storage itself (null while nothing is allocated)
    T* Data() { return data_.get(); }
    const T* Data() const { return data_.get(); }
    // operator T* - the storage itself, for sorting in place
    explicit operator T*() { return data_.get(); }

  private:
    // grow - reallocate to i + step + 1 slots, keeping the used elements
    void grow(int i) {
        long long wanted = static_cast<long long>(i) + step_ + 1;
        if (wanted > INT_MAX) throw std::bad_alloc();
        int newCapacity = static_cast<int>(wanted);
        std::unique_ptr<T[]> fresh(new T[newCapacity]());
        for (int k = 0; k < count_; ++k) fresh[k] = std::move(data_[k]);
        data_ = std::move(fresh);
        capacity_ = newCapacity;
    }

    // none - the element the const index gives on an array without storage
    static const T& none() {
        static const T kNone{};
        return kNone;
    }

    std::unique_ptr<T[]> data_;
    int count_;
    int capacity_;
    int step_;
};
