// The user's guide, from F1 or the grid's menu.
#include "HelpWindow.h"
#include "Unit1.h"

void TForm1::HelpClick(TObject*) {
    if (help_ == nullptr)
        help_ = new HelpWindow(this);
    help_->show();
    help_->raise();
    help_->activateWindow();
}
