/*
 * Moves a progress bar only forward: creep, run by the timer every interval, goes through
 * advanceTo's larger-value check like a reported value does, and fill sets the bar to its maximum.
 */
#include "CreepingProgress.h"

#include "LxProgressBar.h"

CreepingProgress::CreepingProgress(int intervalMs, double step) : m_intervalMs(intervalMs), m_step(step)
{
    m_timer.timeout.connect(this, &CreepingProgress::creep);
}

CreepingProgress::~CreepingProgress()
{
    m_timer.stop();
}

void CreepingProgress::start()
{
    if (!m_timer.isActive())
        m_timer.start(m_intervalMs);
}

void CreepingProgress::stop()
{
    m_timer.stop();
}

void CreepingProgress::advanceTo(double value)
{
    if (m_bar && value > m_bar->value())
        m_bar->setValue(value);
}

void CreepingProgress::fill()
{
    if (m_bar)
        m_bar->setValue(m_bar->maximum());
}

void CreepingProgress::creep()
{
    // Example: a bar at 0.4 with step 0.05 calls advanceTo(0.45), which passes the check since
    // 0.45 exceeds 0.4.
    if (m_bar)
        advanceTo(m_bar->value() + m_step);
}
