#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "LxDeferredDeleter.h"
#include "LxGraphicsItem.h"
#include "LxObject.h"
#include "LxRttiObject.h"
#include "LxSignal.h"
#include "LxWeakRef.h"

namespace {

class Tracked : public LxRttiObject {};
class Service : public LxWeakTarget {};

TEST(LxWeakRef, BecomesNullWhenTheObjectDies)
{
    auto* object = new Tracked;
    LxWeakPtr<Tracked> weak(object);
    LxWeakPtr<Tracked> copy(weak);
    EXPECT_EQ(weak.get(), object);
    EXPECT_EQ(weak.block(), copy.block());  // one block per object

    delete object;
    EXPECT_EQ(weak.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    LxWeakPtr<Tracked> copyOfDead(weak);
    EXPECT_EQ(copyOfDead.block(), nullptr);  // a dead reference copies as null

    // Any weak target, not only toolkit objects; a pointer given another object follows it.
    auto* service = new Service;
    auto* other = new Service;
    LxWeakPtr<Service> weakService(service);
    EXPECT_EQ(weakService.get(), service);
    weakService = other;
    delete service;
    EXPECT_EQ(weakService.get(), other);
    delete other;
    EXPECT_EQ(weakService.get(), nullptr);
}

// What a dying object and a witness of it saw.
struct Seen {
    int destructorRuns = 0;
    bool nullInDestructor = false;
    int signalCalls = 0;
    bool nullInSignal = false;
    int ownSlotCalls = 0;
    bool nullInObserver = false;
};

// An item in the owner tree too (like a frame window), which checks a weak pointer to itself in its
// own destructor and emits a signal there.
class Dying : public LxGraphicsItem, public LxObject {
public:
    Dying(LxGraphicsItem* parentItem, LxObject* parent, Seen* seen)
        : LxGraphicsItem(parentItem), LxObject(parent), m_seen(seen), m_self(this)
    {
    }
    ~Dying() override
    {
        ++m_seen->destructorRuns;
        m_seen->nullInDestructor = m_self.isNull();
        dying.emit();
    }
    void ownSlot() { ++m_seen->ownSlotCalls; }
    LxSignal<> dying;

private:
    Seen* m_seen;
    LxWeakPtr<Dying> m_self;
};

class Witness : public LxRttiObject, public LxItemObserver {
public:
    Witness(Dying* watched, Seen* seen) : LxItemObserver(Destruction), m_watched(watched), m_seen(seen)
    {
        watched->dying.connect(this, &Witness::onDying);
        watched->dying.connect(watched, &Dying::ownSlot);
        watched->addObserver(this);
    }
    void onDying()
    {
        ++m_seen->signalCalls;
        m_seen->nullInSignal = m_watched.isNull();
    }
    void itemNotify(LxGraphicsItem*, int, const LxVariant&, const LxVariant&) override
    {
        m_seen->nullInObserver = m_watched.isNull();
    }

private:
    LxWeakPtr<Dying> m_watched;
    Seen* m_seen;
};

TEST(LxWeakRef, ReadsNullFromTheStartOfDestruction)
{
    enum Way { ParentItem, ParentObject, DeferredDeleter, Delete };
    const struct {
        Way way;
        bool nullInOwnDestructor;  // a plain delete starts with the object's own destructor body
    } rows[] = {{ParentItem, true}, {ParentObject, true}, {DeferredDeleter, true}, {Delete, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        Seen seen;
        auto* parentItem = new LxGraphicsItem();
        auto* owner = new LxObject();
        auto* dying = new Dying(row.way == ParentItem ? parentItem : nullptr, row.way == ParentObject ? owner : nullptr,
                                &seen);
        Witness witness(dying, &seen);
        switch (row.way) {
        case ParentItem:
            delete parentItem;
            parentItem = nullptr;
            break;
        case ParentObject:
            delete owner;
            owner = nullptr;
            break;
        case DeferredDeleter:
            static_cast<LxObject*>(dying)->deleteLater();
            LxDeferredDeleter::instance()->flush();
            break;
        case Delete:
            delete dying;
            break;
        }
        EXPECT_EQ(seen.destructorRuns, 1);
        EXPECT_EQ(seen.nullInDestructor, row.nullInOwnDestructor);
        EXPECT_EQ(seen.signalCalls, 1);
        EXPECT_EQ(seen.nullInSignal, row.nullInOwnDestructor);
        // From the toolkit's own destructors on (here the item's), every way reads null, and the
        // object's own slots are no longer called.
        EXPECT_TRUE(seen.nullInObserver);
        EXPECT_EQ(seen.ownSlotCalls, row.nullInOwnDestructor ? 0 : 1);
        delete parentItem;
        delete owner;
    }
}

TEST(LxWeakRef, CopiesAndMovesKeepTheCountAndTheLastHolderFreesTheBlock)
{
    const int before = LxWeakTarget::liveBlockCount();
    auto* object = new Tracked;
    LxWeakPtr<Tracked> weak(object);
    LxWeakBlock* block = weak.block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LxWeakTarget::liveBlockCount(), before + 1);
    EXPECT_EQ(block->refs.load(), 2);  // the object's own hold and the pointer's
    {
        LxWeakPtr<Tracked> copy(weak);
        LxWeakPtr<Tracked> assigned;
        assigned = copy;
        EXPECT_EQ(block->refs.load(), 4);
        LxWeakPtr<Tracked> moved(std::move(copy));
        EXPECT_EQ(copy.block(), nullptr);
        LxWeakPtr<Tracked> moveAssigned;
        moveAssigned = std::move(assigned);
        EXPECT_EQ(assigned.block(), nullptr);
        EXPECT_EQ(block->refs.load(), 4);
        moved.reset();
        EXPECT_EQ(block->refs.load(), 3);
    }
    EXPECT_EQ(block->refs.load(), 2);

    // Letting go while the object lives keeps its block; acquiring again gives the same one.
    weak.reset();
    EXPECT_EQ(LxWeakTarget::liveBlockCount(), before + 1);
    weak = object;
    EXPECT_EQ(weak.block(), block);

    // The block outlives the object while held, and goes with its last holder.
    LxWeakPtr<Tracked> second(weak);
    delete object;
    EXPECT_EQ(LxWeakTarget::liveBlockCount(), before + 1);
    EXPECT_EQ(block->refs.load(), 2);
    weak.reset();
    EXPECT_EQ(LxWeakTarget::liveBlockCount(), before + 1);
    second.reset();
    EXPECT_EQ(LxWeakTarget::liveBlockCount(), before);

    // An object never held weakly has no block; one dying unheld frees its block itself.
    delete new Tracked;
    { LxWeakPtr<Tracked> brief(new Tracked); delete brief.get(); }
    auto* unheld = new Tracked;
    { LxWeakPtr<Tracked> dropped(unheld); }
    delete unheld;
    EXPECT_EQ(LxWeakTarget::liveBlockCount(), before);
}

TEST(LxWeakRef, CountsStayRightWhenThreadsCopyAndDropPointersOfOneObject)
{
    const int before = LxWeakTarget::liveBlockCount();
    {
        auto* object = new Tracked;
        const LxWeakPtr<Tracked> shared(object);
        auto churn = [&shared] {
            for (int i = 0; i < 200000; ++i) {
                LxWeakPtr<Tracked> copy(shared);
                LxWeakPtr<Tracked> moved(std::move(copy));
                LxWeakPtr<Tracked> assigned;
                assigned = moved;
            }
        };
        std::thread first(churn);
        std::thread second(churn);
        first.join();
        second.join();
        EXPECT_EQ(shared.block()->refs.load(), 2);
        EXPECT_EQ(shared.get(), object);
        delete object;
        EXPECT_EQ(shared.get(), nullptr);
        EXPECT_EQ(shared.block()->refs.load(), 1);
    }
    EXPECT_EQ(LxWeakTarget::liveBlockCount(), before);
}

} // namespace
