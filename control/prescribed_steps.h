#pragma once
// PrescribedSteps: the list of prescribed time steps of a time-stepping
// record, kept as runs of equal steps, so that "$TIME_STEPS 100000000 1.0"
// costs one run and not 10^8 doubles.
//
// It reads like a vector of doubles: size, element i (found by binary search
// over the runs, O(log runs)), iteration in order, push_back of one step
// (which extends the last run when the step equals it) and Append of a run;
// SumOfFirst adds up the first steps.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

class PrescribedSteps
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = double;
        using difference_type = std::ptrdiff_t;
        using pointer = const double*;
        using reference = double;

        const_iterator() = default;
        const_iterator(const PrescribedSteps* steps, std::size_t index)
            : steps_(steps), index_(index)
        {
        }
        double operator*() const { return (*steps_)[index_]; }
        double operator[](difference_type n) const { return (*steps_)[index_ + n]; }
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++index_;
            return old;
        }
        const_iterator& operator--()
        {
            --index_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator old = *this;
            --index_;
            return old;
        }
        const_iterator& operator+=(difference_type n)
        {
            index_ += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            index_ -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ == b.index_;
        }
        friend bool operator!=(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ != b.index_;
        }
        friend bool operator<(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ < b.index_;
        }
        friend bool operator>(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ > b.index_;
        }
        friend bool operator<=(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ <= b.index_;
        }
        friend bool operator>=(const const_iterator& a, const const_iterator& b)
        {
            return a.index_ >= b.index_;
        }

    private:
        const PrescribedSteps* steps_ = nullptr;
        std::size_t index_ = 0;
    };

    std::size_t size() const { return runs_.empty() ? 0 : runs_.back().end; }
    bool empty() const { return runs_.empty(); }
    // Step i, for i below size().
    double operator[](std::size_t i) const
    {
        const auto run = std::upper_bound(runs_.begin(), runs_.end(), i,
                                          [](std::size_t k, const Run& r) { return k < r.end; });
        return run->step;
    }
    double back() const { return runs_.back().step; }
    // The sum of the first `count` steps (of all of them when the list is
    // shorter), run by run: O(runs).
    double SumOfFirst(std::size_t count) const
    {
        double sum = 0.0;
        std::size_t start = 0;
        for (const Run& r : runs_)
        {
            if (start >= count)
                break;
            sum += r.step * static_cast<double>(std::min(r.end, count) - start);
            start = r.end;
        }
        return sum;
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

    // Appends `count` steps of `step` (nothing for a count of 0).
    void Append(std::size_t count, double step)
    {
        if (count == 0)
            return;
        if (!runs_.empty() && runs_.back().step == step)
            runs_.back().end += count;
        else
            runs_.push_back({size() + count, step});
    }
    void push_back(double step) { Append(1, step); }
    void clear() { runs_.clear(); }

private:
    struct Run
    {
        std::size_t end;  // one past the run's last index
        double step;
    };
    std::vector<Run> runs_;  // in order; `end` rises strictly
};
