/*
 * Each frame item observes its own geometry and refits its layers to its bounding rectangle
 * whenever that geometry changes. Layers are child pixmap items made on demand and stacked by
 * index, and the state setters show a layer's image when its state turns on. Animation runs
 * through the shared countdown: restartAnimation picks the current image's frame and delay, every
 * timer tick subtracts the interval from all entries, and an expired item advances one frame and
 * asks for the next delay. The timer runs at the smallest remaining countdown.
 */
#include "LxGraphicsFrameItem.h"

#include "LxPainter.h"
#include "LxResourceLib.h"

LX_DEFINE_CLASS(LxGraphicsFrameItem, lxTypeTag("LGFM"), LxGraphicsItem)
LX_DEFINE_CLASS(LxItemCountdown, 0, LxRttiObject)

LxGraphicsFrameItem::LxGraphicsFrameItem(LxGraphicsItem* parent, LxGraphicsScene* scene)
    : LxGraphicsItem(parent, scene), LxItemObserver(LxItemObserver::Geometry)
{
    setObjectName(L"frameitem");
    // The item observes itself, so its geometry changes reach itemNotify and then fitLayers.
    addObserver(this);
    LxItemCountdown::instance();
}

LxGraphicsFrameItem::~LxGraphicsFrameItem()
{
    removeObserver(this);
    // Dropping the entry stops the countdown's timer from calling back into a destroyed item.
    if (LxItemCountdown* countdown = LxItemCountdown::existing())
        countdown->setCountdown(this, 0);
}

void LxGraphicsFrameItem::itemNotify(LxGraphicsItem*, int, const LxVariant&, const LxVariant&)
{
    fitLayers();
}

void LxGraphicsFrameItem::fitLayers()
{
    for (LxGraphicsMarginsPixmapItem* layer : m_layers)
        if (layer)
            layer->setGeometry(boundingRect());
}

LxGraphicsMarginsPixmapItem* LxGraphicsFrameItem::layer(int index) const
{
    return index >= 0 && index < LayerCount ? m_layers[index] : nullptr;
}

LxGraphicsMarginsPixmapItem* LxGraphicsFrameItem::ensureLayer(int index)
{
    if (index < 0 || index >= LayerCount)
        return nullptr;
    if (!m_layers[index]) {
        auto* created = new LxGraphicsMarginsPixmapItem(this);
        if (!created)
            return nullptr;
        // The z value is the index, so a state layer draws above the normal one; every layer
        // except the normal one starts hidden.
        created->setZValue(index);
        created->setMargins(m_margins);
        // Only layers made after a setFillCenter call take its value.
        created->setFillCenter((m_stateBits & StateFillCenter) != 0);
        if (index != Normal)
            created->setVisible(false);
        m_layers[index] = created;
    }
    return m_layers[index];
}

void LxGraphicsFrameItem::setImage(int index, const LxImage& image)
{
    LxGraphicsMarginsPixmapItem* target = ensureLayer(index);
    if (!target)
        return;
    target->setPixmap(image);
    target->setGeometry(boundingRect());
    // The new image shows at once only on the normal layer or when its layer's state is already
    // on.
    const bool shown = index == Normal || (index == Hover && (m_stateBits & StateHover))
                       || (index == Pressed && (m_stateBits & StatePressed))
                       || (index == Focused && (m_stateBits & StateFocused))
                       || (index == Disabled && (m_stateBits & StateDisabled));
    target->setVisible(shown);
    restartAnimation();
    update();
}

void LxGraphicsFrameItem::setImage(int index, const LxString& url)
{
    setImage(index, imageFromUrl(LxUrl(url)));
}

void LxGraphicsFrameItem::setStateBit(unsigned char bit, bool on, int index)
{
    // An unchanged bit returns early, so the animation is not restarted.
    if (((m_stateBits & bit) != 0) == on)
        return;
    m_stateBits = on ? (m_stateBits | bit) : (m_stateBits & ~bit);
    // A state change can change currentImage, so the animation starts again from the current
    // frame.
    restartAnimation();
    if (m_stateBits & StateRepaintOnChange)
        update();
    LxGraphicsMarginsPixmapItem* target = layer(index);
    // Fading needs the animation system; until then a layer in the fade mask switches at once.
    if (target && !target->pixmap().isNull())
        target->setVisible(on);
}

void LxGraphicsFrameItem::setDisabled(bool on)
{
    setStateBit(StateDisabled, on, Disabled);
}

void LxGraphicsFrameItem::setHover(bool on)
{
    setStateBit(StateHover, on, Hover);
}

void LxGraphicsFrameItem::setPressed(bool on)
{
    setStateBit(StatePressed, on, Pressed);
}

void LxGraphicsFrameItem::setFocused(bool on)
{
    setStateBit(StateFocused, on, Focused);
}

void LxGraphicsFrameItem::setRepaintOnStateChange(bool on)
{
    m_stateBits = on ? (m_stateBits | StateRepaintOnChange) : (m_stateBits & ~StateRepaintOnChange);
}

void LxGraphicsFrameItem::setFillCenter(bool on)
{
    m_stateBits = on ? (m_stateBits | StateFillCenter) : (m_stateBits & ~StateFillCenter);
}

void LxGraphicsFrameItem::setMargins(const LxMargins& margins)
{
    m_margins = margins;
    for (LxGraphicsMarginsPixmapItem* target : m_layers)
        if (target)
            target->setMargins(margins);
    update();
}

void LxGraphicsFrameItem::setColor(const LxColor& color)
{
    m_color = color;
    update();
}

LxImage LxGraphicsFrameItem::currentImage() const
{
    const struct {
        unsigned char bit;
        int layer;
    } order[] = {{StateDisabled, Disabled}, {StatePressed, Pressed}, {StateFocused, Focused}, {StateHover, Hover}};
    for (const auto& entry : order) {
        const LxGraphicsMarginsPixmapItem* target = layer(entry.layer);
        if ((m_stateBits & entry.bit) && target && !target->pixmap().isNull())
            return target->pixmap();
    }
    return m_layers[Normal] ? m_layers[Normal]->pixmap() : LxImage();
}

void LxGraphicsFrameItem::setFrame(int frame)
{
    const LxImage image = currentImage();
    const int n = image.frameCount();
    // The result stays in 0..n-1 even for negative input: frame -1 with 4 frames gives 3.
    m_frame = n > 0 ? ((frame % n) + n) % n : 0;
    for (LxGraphicsMarginsPixmapItem* target : m_layers)
        if (target && target->pixmap().sameRecord(image))
            target->setFrame(m_frame);
}

void LxGraphicsFrameItem::restartAnimation()
{
    const LxImage image = currentImage();
    LxItemCountdown* countdown = LxItemCountdown::instance();
    if (image.frameCount() < 2) {
        m_frame = 0;
        countdown->setCountdown(this, 0);
        return;
    }
    // Frames without a delay are skipped; with no delay anywhere the image stands still.
    for (int tried = 0; tried < image.frameCount(); ++tried) {
        if (image.frameDelayAt(m_frame) > 0) {
            setFrame(m_frame);
            countdown->setCountdown(this, image.frameDelayAt(m_frame));
            return;
        }
        m_frame = (m_frame + 1) % image.frameCount();
    }
    setFrame(m_frame);
    countdown->setCountdown(this, 0);
}

void LxGraphicsFrameItem::countdownExpired()
{
    const LxImage image = currentImage();
    if (image.frameCount() < 2)
        return;
    // restartAnimation then sets the next countdown from the new frame's delay.
    m_frame = (m_frame + 1) % image.frameCount();
    restartAnimation();
    update();
}

void LxGraphicsFrameItem::paint(LxPainter* painter, const void*)
{
    // The default colour is fully transparent, so nothing is filled until setColor gives a colour
    // with alpha.
    if (m_color.a == 0)
        return;
    // The rectangle is rounded to whole pixels before filling.
    const LxRect pixels = boundingRect().toRect();
    painter->fillRect({static_cast<double>(pixels.left), static_cast<double>(pixels.top),
                       static_cast<double>(pixels.width()), static_cast<double>(pixels.height())},
                      m_color);
}

// --- countdown

namespace {
LxItemCountdown* g_countdown = nullptr;
}

LxItemCountdown* LxItemCountdown::instance()
{
    if (!g_countdown)
        g_countdown = new LxItemCountdown();
    return g_countdown;
}

LxItemCountdown* LxItemCountdown::existing()
{
    return g_countdown;
}

LxItemCountdown::LxItemCountdown()
{
    m_timer.timeout.connect(this, &LxItemCountdown::tick);
}

LxItemCountdown::~LxItemCountdown()
{
    // Only the object held in the global clears it, so destroying any other instance leaves the
    // global unchanged.
    if (g_countdown == this)
        g_countdown = nullptr;
}

void LxItemCountdown::setCountdown(LxGraphicsFrameItem* item, int msec)
{
    if (msec <= 0) {
        if (m_remaining.remove(item))
            recompute();
        return;
    }
    // Inserting replaces an existing entry. The timer is reset only when it is idle or this
    // countdown is shorter: with an interval of 100, a new 40 restarts it at 40, while a new 250
    // leaves it at 100.
    m_remaining.insert(item, msec);
    if (m_timer.interval() <= 0 || msec < m_timer.interval())
        recompute();
}

void LxItemCountdown::recompute()
{
    // Finds the smallest positive remaining time. When there is none the timer stops, and when it
    // matches the current interval the running timer is left alone.
    int smallest = 0;
    for (const auto& entry : m_remaining)
        if (entry.second > 0 && (smallest == 0 || entry.second < smallest))
            smallest = entry.second;
    if (smallest == 0)
        m_timer.stop();
    else if (smallest != m_timer.interval())
        m_timer.start(smallest);
}

void LxItemCountdown::tick()
{
    const int step = m_timer.interval();
    if (step <= 0)
        return;
    // Expired items are collected first, because their callbacks change m_remaining through
    // setCountdown.
    LxList<LxGraphicsFrameItem*> expired;
    auto& entries = m_remaining.edit();
    for (auto& entry : entries) {
        if (entry.second > 0) {
            // With entries at 100 and 250 and an interval of 100, the first expires and the second
            // is left at 150.
            entry.second -= step;
            if (entry.second <= 0)
                expired.append(entry.first);
        }
    }
    for (LxGraphicsFrameItem* item : expired) {
        // The entry is removed before the call, so the new countdown the item sets in
        // restartAnimation is kept.
        m_remaining.remove(item);
        item->countdownExpired();
    }
    // The timer moves to the smallest remaining entry, including entries added by the callbacks.
    recompute();
}
