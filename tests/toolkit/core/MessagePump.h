#pragma once
// Runs the thread's messages (timers, windows) until done() holds or timeoutMs passed; returns
// whether done() held. done() is checked after every dispatched message.

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 10000);
// Dispatches messages for about durationMs.
void pumpFor(unsigned durationMs);
// pumpUntil as a test's assertion: on failure it names what was awaited and what seen() read at
// the deadline.
::testing::AssertionResult awaitState(const std::string& what, const std::function<bool()>& done,
                                      const std::function<std::string()>& seen, unsigned timeoutMs = 5000);

// A message-only window of this thread that counts the posts it gets. Posts from one thread to
// this thread are handled in the order they were made, so once the witness has had a post, every
// message posted to this thread before it, from the same thread, has been handled: a check that
// such a message changed nothing follows the witness's post.
class PostWitness {
public:
    PostWitness();
    ~PostWitness();
    PostWitness(const PostWitness&) = delete;
    PostWitness& operator=(const PostWitness&) = delete;

    // Posts to the witness; any thread may call it.
    void post();
    // Runs the thread's messages until the witness has had all its posts.
    ::testing::AssertionResult awaitPosts(unsigned timeoutMs = 5000);

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hwnd = nullptr;
    volatile LONG m_posted = 0;
    int m_seen = 0;
};
