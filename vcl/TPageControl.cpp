#include "TPageControl.h"

#include "TForm.h"

TPageControl::TPageControl(TForm* owner) : TControl(owner) {
    setFocusPolicy(Qt::TabFocus);
    setDocumentMode(true); // no frame around the pages: the charts keep their pixels
}

void TPageControl::AddPage(const std::string& caption, QWidget* content) {
    addTab(content, QString::fromStdString(caption));
}

void TPageControl::SetPageVisible(QWidget* content, bool visible) {
    setTabVisible(indexOf(content), visible);
}
