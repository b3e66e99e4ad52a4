#pragma once
// What a test holds for the whole run (a session that the pages of several tests share, say), kept
// until the run ends and then ended while the application object still runs: none of its requests,
// replies or network threads may be at work while the process exits.
#include <memory>

namespace testsupport
{

namespace detail
{
void keep(std::shared_ptr<void> object);
} // namespace detail

template <class T> T *keepForRun(std::unique_ptr<T> object)
{
    T *kept = object.get();
    detail::keep(std::shared_ptr<void>(std::move(object)));
    return kept;
}

// Ends what keepForRun() kept, last kept first; the test main calls it once the tests have run.
void endKeptForRun();

} // namespace testsupport
