#pragma once

#include <QString>

class QMargins;
class QScrollArea;
class QWidget;

namespace VerticalScrollArea {

// A frameless area, named `name`, that scrolls its content up and down and sizes it to its width.
QScrollArea *make(const QString &name);
// Makes `top` the area's content, at the top of a page with `margins` around it, so that a short
// list does not stretch to fill the view.
void setTopContent(QScrollArea *area, QWidget *top, const QMargins &margins);

} // namespace VerticalScrollArea
