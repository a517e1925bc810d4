#pragma once
// LxImageWidget: an image in an edit-style frame (state images of the built-in edit field,
// nine-patch margins 6). The image sits centred with a margin of 2 on every side, and setImage
// makes the widget the image's size plus those margins. UI thread only.

#include "LxContainers.h"
#include "LxWidgetItem.h"

class LxGraphicsFrameItem;
class LxGraphicsPixmapItem;

class LxImageWidget : public LxWidgetItem {
    LX_DECLARE_CLASS(LxImageWidget)

public:
    explicit LxImageWidget(LxGraphicsItem* parent = nullptr);

    // An URL that does not resolve shows nothing and sizes the widget to the margins alone.
    void setImage(const LxString& url);
    // Null until the first setImage.
    LxGraphicsPixmapItem* imageItem() const { return m_image; }

private:
    LxGraphicsPixmapItem* m_image = nullptr;  // a child: deleted with the widget
};

// The edit field's state images and nine-patch margins on a widget's background frame.
void lxSetEditFrameImages(LxGraphicsFrameItem* frame, int margin);
