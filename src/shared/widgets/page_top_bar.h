#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QWidget;

namespace PageTopBar {

// The bar across the top of a page pushed over another: the back button, the centred title and,
// at the end, `*actions` for the page's buttons. The bar is named `name` + "TopBar" and the title
// `name` + "Title".
QFrame *make(QWidget *page, const QString &title, const QString &name, QHBoxLayout **actions);

} // namespace PageTopBar
