#pragma once
// CreepingProgress: drives a progress bar that the work's reports move and that creeps on by a
// step on every tick of its timer between them, so that it never stands still for long; it never
// moves backwards. UI thread only.

#include "LxTimer.h"
#include "LxWeakRef.h"

class LxProgressBar;

class CreepingProgress : public LxWeakTarget {
public:
    // Every intervalMs while running the bar grows by step (of its 0 to 1 range).
    CreepingProgress(int intervalMs, double step);
    ~CreepingProgress() override;
    CreepingProgress(const CreepingProgress&) = delete;
    CreepingProgress& operator=(const CreepingProgress&) = delete;

    // The bar to drive; owned by its item tree, which must outlive this object or call
    // setBar(nullptr) first. Without a bar every call below but start and stop does nothing.
    void setBar(LxProgressBar* bar) { m_bar = bar; }
    LxProgressBar* bar() const { return m_bar; }

    // Starts creeping unless it already does; stop ends it.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // The bar takes the larger of value and its current value.
    void advanceTo(double value);
    // The bar full.
    void fill();

private:
    void creep();

    LxTimer m_timer;
    int m_intervalMs;
    double m_step;
    LxProgressBar* m_bar = nullptr;
};
