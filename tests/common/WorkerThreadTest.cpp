#include <windows.h>

#include <atomic>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "UniqueResource.h"
#include "WorkerThread.h"

namespace {

// Runs until asked to stop, recording the thread it ran on.
class LoopTask final : public CWorkerThread {
public:
    ~LoopTask() override { stop(); }
    std::atomic<DWORD> ranOn{0};
    std::atomic<int> rounds{0};
    uint32_t seenParameter = 0;

protected:
    void run() override
    {
        seenParameter = parameter();
        ranOn = GetCurrentThreadId();
        while (!stopRequested()) {
            ++rounds;
            Sleep(1);
        }
    }
};

class OnceTask final : public CWorkerThread {
public:
    ~OnceTask() override { stop(); }
    std::atomic<int> runs{0};

protected:
    void run() override { ++runs; }
};

TEST(WorkerThread, RunsOnItsOwnThreadUntilStopped)
{
    LoopTask task;
    ASSERT_TRUE(task.start(42, false));
    EXPECT_TRUE(task.hasThread());
    EXPECT_NE(task.threadId(), 0u);
    EXPECT_FALSE(task.start(1, false)) << "a second start while a thread exists";
    ASSERT_TRUE(test::waitUntil([&] { return task.rounds.load() > 0; }, 10000)) << "the loop never ran";
    task.stop();
    EXPECT_FALSE(task.hasThread());
    EXPECT_EQ(task.threadId(), 0u);
    EXPECT_NE(task.ranOn.load(), GetCurrentThreadId());
    EXPECT_EQ(task.seenParameter, 42u);

    // The stop flag is cleared again, so the task can run once more.
    const int before = task.rounds.load();
    ASSERT_TRUE(task.start(7, false));
    ASSERT_TRUE(test::waitUntil([&] { return task.rounds.load() > before; }, 10000)) << "the loop never ran again";
    task.stop();
    EXPECT_EQ(task.seenParameter, 7u);
}

TEST(WorkerThread, SuspendedThreadRunsOnlyWhenWaitedFor)
{
    OnceTask task;
    ASSERT_TRUE(task.start(0, true));
    // Not a pause and a hope: the thread's suspend count says it has never been resumed, so run()
    // cannot have started (suspending it once more returns the count before, then it is put back).
    UniqueHandle thread(OpenThread(THREAD_SUSPEND_RESUME, FALSE, task.threadId()));
    ASSERT_TRUE(thread.valid());
    EXPECT_EQ(SuspendThread(thread.get()), 1u) << "the thread is still suspended as it was created";
    EXPECT_EQ(ResumeThread(thread.get()), 2u);
    EXPECT_EQ(task.runs.load(), 0);
    task.wait();
    EXPECT_EQ(task.runs.load(), 1);
    task.stop();
    task.wait();  // no thread: returns at once
}

// A task that leaves stopping to the base class's destructor: its loop touches only the base's
// stop flag and a counter outside the object.
std::atomic<int> g_bareRounds{0};
class BareLoopTask final : public CWorkerThread {
protected:
    void run() override
    {
        while (!stopRequested()) {
            ++g_bareRounds;
            Sleep(1);
        }
    }
};

DWORD WINAPI deleteTask(void* task)
{
    delete static_cast<CWorkerThread*>(task);
    return 0;
}

TEST(WorkerThread, DestructorStopsRunningThread)
{
    auto* task = new BareLoopTask;
    ASSERT_TRUE(task->start(0, false));
    UniqueHandle worker(OpenThread(SYNCHRONIZE, FALSE, task->threadId()));
    ASSERT_TRUE(worker.valid());
    ASSERT_TRUE(test::waitUntil([] { return g_bareRounds.load() > 0; }, 10000)) << "the loop never ran";

    // The destruction runs on a thread of its own, so that a destructor that does not stop the
    // loop fails here within the deadline instead of hanging the test.
    UniqueHandle deleter(CreateThread(nullptr, 0, deleteTask, task, 0, nullptr));
    ASSERT_TRUE(deleter.valid());
    ASSERT_EQ(WaitForSingleObject(deleter.get(), 10000), WAIT_OBJECT_0) << "the destructor returns";
    EXPECT_EQ(WaitForSingleObject(worker.get(), 0), WAIT_OBJECT_0) << "the worker thread has ended with it";
}

} // namespace
