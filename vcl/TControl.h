#pragma once

#include "TObject.h"

#include <QRect>

// A control of a form: a Qt widget at a fixed place in the form's client area, measured in
// pixels from its top-left corner.
template <typename Widget> class TControl : public Widget, public TObject {
public:
    using Widget::Widget;

    void SetBounds(int left, int top, int width, int height) {
        this->setGeometry(left, top, width, height);
    }
    QRect DesignedBounds() const { return this->geometry(); }
};
