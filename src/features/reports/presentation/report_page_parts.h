#pragma once

#include <QString>

class FlowLayout;
class QFrame;
class QScrollArea;
class QVBoxLayout;

// The pieces the reports and financial insights pages are made of.
namespace ReportPageParts {

// A page that scrolls up and down only, on the page colour; `column` receives its content.
QScrollArea *scrollingPage(const QString &objectName, QVBoxLayout *&column);

// A card with a bold heading over a row of items that wraps when the card is narrow; `row`
// receives the items.
QFrame *headedBox(
    const QString &objectName, const QString &heading, const QString &headingName, int gap, FlowLayout *&row);

} // namespace ReportPageParts
