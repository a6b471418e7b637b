/*
 * Measures how well labels and buttons stand out from what is behind them, using the pixels really
 * drawn. readText() draws a widget with and without its text and compares the two pictures;
 * readTexts() does so for the widgets below a root, and expectReadableTexts() checks each result
 * against a least contrast.
 */
#include "support/readability.h"

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/theme/contrast.h"
#include "shared/widgets/app_button.h"

namespace {

// Grabs the window and not the widget alone, so that a background painted by its parents is in the
// picture.
QImage renderAround(QWidget *widget)
{
    QWidget *window = widget->window();
    return window->grab(QRect(widget->mapTo(window, QPoint()), widget->size())).toImage();
}

QString describe(const QWidget *w)
{
    return QStringLiteral("%1#%2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

} // namespace

TextReading readText(QWidget *textWidget)
{
    auto *label = qobject_cast<QLabel *>(textWidget);
    auto *button = qobject_cast<QAbstractButton *>(textWidget);
    TextReading reading;
    reading.widget = describe(textWidget);
    reading.text = label ? label->text() : button ? button->text() : QString();
    // Ends here for a widget that is neither label nor button, so setText below has one of the
    // two.
    if (reading.text.isEmpty())
        return reading;

    // Held at its size so that taking the text away moves nothing else.
    const QSize minimum = textWidget->minimumSize();
    // setFixedSize overwrites both limits, so both are kept to be put back.
    const QSize maximum = textWidget->maximumSize();
    textWidget->setFixedSize(textWidget->size());
    const QIcon icon = button ? button->icon() : QIcon();
    // Without its text a button may place its icon elsewhere, and the moved icon would be taken
    // for glyphs.
    if (button)
        button->setIcon(QIcon());
    const auto setText = [&](const QString &text) {
        if (label)
            label->setText(text);
        else
            button->setText(text);
    };

    const QImage withText = renderAround(textWidget);
    setText(QString());
    const QImage without = renderAround(textWidget);
    setText(reading.text);
    if (button)
        button->setIcon(icon);
    textWidget->setMinimumSize(minimum);
    textWidget->setMaximumSize(maximum);

    // Antialiased glyph edges lie between the two colours; their cores show the text's own colour.
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            const QRgb glyph = withText.pixel(x, y);
            const QRgb ground = without.pixel(x, y);
            // The highest ratio wins, since a blended edge pixel is closer to the ground than a
            // glyph's core. Equal pixels carry no text and are passed over.
            if (glyph != ground)
                reading.contrast = std::max(reading.contrast, Contrast::ratio(QColor(glyph), QColor(ground)));
        }
    }
    return reading;
}

// Reads the widgets below `root`, not `root` itself. Each one is changed and restored in turn, so
// the tree ends as it began.
QList<TextReading> readTexts(QWidget *root)
{
    QList<TextReading> readings;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Only what is wholly on screen is read: a list's entries scrolled away show nothing.
        if (!w->isVisibleTo(root) || !w->isEnabled()
            || !QRegion(w->rect()).subtracted(w->visibleRegion()).isEmpty())
            continue;
        if (auto *button = qobject_cast<AppButton *>(w); button && button->isLoading())
            continue;
        // A button whose face is laid out from labels shows its text through them.
        if (auto *button = qobject_cast<QAbstractButton *>(w); button && button->layout())
            continue;
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)) {
            TextReading reading = readText(w);
            if (!reading.text.isEmpty())
                readings << reading;
        }
    }
    return readings;
}

// EXPECT_GE does not stop the test, so one run reports all the texts that fall short.
void expectReadableTexts(QWidget *root, const QString &where, double least)
{
    for (const TextReading &reading : readTexts(root)) {
        EXPECT_GE(reading.contrast, least)
            << where.toStdString() << ": " << reading.widget.toStdString() << " \""
            << reading.text.toStdString() << "\" has contrast " << reading.contrast;
    }
}
