#pragma once
// One wheel step of the licence scrolled in a scroll area, timed from the wheel event to the
// repainted pixels; prints the figures and the area each step repaints.

#include "LxContainers.h"
#include "LxFont.h"

// text laid out at width pixels in font, in a scroll area 200 pixels high on a page of the
// licence page's size.
void benchWheelStep(const LxString& text, const LxFont& font, double width);
