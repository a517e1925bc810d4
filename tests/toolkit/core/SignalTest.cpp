/*
 * Tests LxSignal: connections run in the order they were made, and a repeated connection runs once
 * per connect. A receiver dead before or during an emission is skipped and dropped. Connects and
 * disconnects made during an emission apply from the next one, and a signal deleted by its own
 * callback still finishes that emission. Each receiver appends its name to the shared log, so each
 * test compares the order of the calls.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LxRttiObject.h"
#include "LxSignal.h"
#include "LxWeakRef.h"

namespace {

// Shared call log; SetUp clears it before every test, so each test starts from an empty list.
std::vector<std::string> g_calls;

class Receiver : public LxRttiObject {
public:
    explicit Receiver(std::string name) : m_name(std::move(name)) {}
    // Records the name before running the action, so the log shows the receiver whose action
    // deletes or reconnects, even when that action destroys something.
    void fire()
    {
        g_calls.push_back(m_name);
        if (action)
            action();
    }
    // Joins name, number and text with no separator after the number; emit(7, "x") on b gives
    // "b:7x".
    void value(int v, const char* text) { g_calls.push_back(m_name + ":" + std::to_string(v) + text); }
    std::function<void()> action;

private:
    std::string m_name;
};

class DerivedReceiver : public Receiver {
public:
    DerivedReceiver() : Receiver("derived") {}
};

// Derives only from LxWeakTarget, not LxRttiObject, so the test shows that a plain weak target can
// be connected too.
class ServiceReceiver : public LxWeakTarget {
public:
    void fire() { g_calls.push_back("service"); }
};

class SignalTest : public testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    using Calls = std::vector<std::string>;
};

TEST_F(SignalTest, CallsEachConnectionInOrder)
{
    LxSignal<> signal;
    Receiver a("a");
    Receiver b("b");
    ServiceReceiver service;
    DerivedReceiver derived;
    signal.connect(&a, &Receiver::fire);
    signal.connect(&b, &Receiver::fire);
    signal.connect(&a, &Receiver::fire);  // twice: called twice
    signal.connect(&service, &ServiceReceiver::fire);
    signal.connect(&derived, &Receiver::fire);  // a method of the receiver's base class
    signal.emit();
    EXPECT_EQ(g_calls, (Calls{"a", "b", "a", "service", "derived"}));

    LxSignal<int, const char*> withArguments;
    withArguments.connect(&b, &Receiver::value);
    withArguments.emit(7, "x");
    EXPECT_EQ(g_calls.back(), "b:7x");
}

TEST_F(SignalTest, DestroyedReceiversAreNeverCalled)
{
    LxSignal<> signal;
    auto* a = new Receiver("a");
    auto* service = new ServiceReceiver;
    Receiver b("b");
    signal.connect(a, &Receiver::fire);
    signal.connect(service, &ServiceReceiver::fire);
    signal.connect(&b, &Receiver::fire);
    delete a;
    delete service;
    signal.emit();
    EXPECT_EQ(g_calls, (Calls{"b"}));
    // Three connections were made and two receivers died, so one is left after the emission.
    EXPECT_EQ(signal.connectionCount(), 1u);  // the dead ones were dropped
}

TEST_F(SignalTest, ReceiverDestroyedDuringEmissionIsNotCalled)
{
    LxSignal<> signal;
    Receiver a("a");
    auto* b = new Receiver("b");
    Receiver c("c");
    // b is captured by reference, so the delete and the reset to null reach the pointer the test
    // holds; a runs before b's connection, so b is already dead when its turn comes.
    a.action = [&b] {
        delete b;
        b = nullptr;
    };
    signal.connect(&a, &Receiver::fire);
    signal.connect(b, &Receiver::fire);
    signal.connect(&c, &Receiver::fire);
    signal.emit();
    EXPECT_EQ(g_calls, (Calls{"a", "c"}));
}

TEST_F(SignalTest, ChangesDuringEmissionTakeEffectNextTime)
{
    LxSignal<> signal;
    Receiver a("a");
    Receiver b("b");
    Receiver late("late");
    a.action = [&] {
        signal.disconnect(&b);
        signal.connect(&late, &Receiver::fire);
    };
    signal.connect(&a, &Receiver::fire);
    signal.connect(&b, &Receiver::fire);

    signal.emit();  // the snapshot still holds b and not yet late
    EXPECT_EQ(g_calls, (Calls{"a", "b"}));

    g_calls.clear();
    // Cleared so the second emission leaves the connection list as it is: a, then late.
    a.action = nullptr;
    signal.emit();
    EXPECT_EQ(g_calls, (Calls{"a", "late"}));
}

TEST_F(SignalTest, SignalDestroyedByItsOwnCallback)
{
    auto* signal = new LxSignal<>;
    Receiver a("a");
    Receiver b("b");
    // Setting the captured pointer to null lets the test check afterwards that the signal really
    // was deleted, while b, later in the same emission, was still called.
    a.action = [&signal] {
        delete signal;
        signal = nullptr;
    };
    signal->connect(&a, &Receiver::fire);
    signal->connect(&b, &Receiver::fire);
    signal->emit();
    EXPECT_EQ(g_calls, (Calls{"a", "b"}));
    EXPECT_EQ(signal, nullptr);
}

TEST_F(SignalTest, DisconnectRemovesEveryConnectionOfTheReceiver)
{
    LxSignal<> signal;
    Receiver a("a");
    Receiver b("b");
    signal.connect(&a, &Receiver::fire);
    signal.connect(&b, &Receiver::fire);
    signal.connect(&a, &Receiver::fire);
    // Removes both of a's connections at once: the count goes from 3 to 1.
    signal.disconnect(&a);
    EXPECT_EQ(signal.connectionCount(), 1u);
    signal.emit();
    EXPECT_EQ(g_calls, (Calls{"b"}));
    // g_calls is not cleared here, so after disconnectAll the list staying {"b"} shows the second
    // emission called no one.
    signal.disconnectAll();
    signal.emit();
    EXPECT_EQ(g_calls, (Calls{"b"}));
}

} // namespace
