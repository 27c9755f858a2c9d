#pragma once

#include <functional>

// The root every control shares, so one handler can serve events of several controls and
// learn which one raised it.
class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// A control that takes part in the form's tab order; 0 is the first stop.
class TTabStop {
public:
    virtual ~TTabStop() = default;
    int TabOrder = 0;
};
