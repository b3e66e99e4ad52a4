#pragma once
#include <QCoro/QCoroTask>
#include <exception>
#include <initializer_list>
#include <utility>

// What one read left: its failure, or none.
struct ReadOutcome {
    std::exception_ptr failure;
};

// Awaits a read and puts its value into `held`; a failure is handed back instead of thrown. Reads
// started at once are each awaited this way, so that all of them have answered before one failure
// ends their caller (none is left running for a caller that has gone on).
template <class T> QCoro::Task<ReadOutcome> readInto(QCoro::Task<T> read, T *held)
{
    try {
        auto value = co_await read; // a local: a braced temporary would be freed twice
        *held = std::move(value);
    } catch (...) {
        co_return ReadOutcome{std::current_exception()};
    }
    co_return ReadOutcome{};
}

// Throws the first failure of the reads, in their order.
inline void rethrowFirstFailure(std::initializer_list<ReadOutcome> outcomes)
{
    for (const auto &outcome : outcomes)
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
}
