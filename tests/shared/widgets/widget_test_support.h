#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/theme/theme_manager.h"
#include "core/widgets/screen_util.h"
#include "support/test_output.h"

// The component tests start, as every test does, from the light theme in Arabic and unscaled
// design units; their windows are shown offscreen.
class WidgetTest : public ::testing::Test
{
protected:
    // Shows a top-level widget at a given size and lets it lay itself out.
    static void showAt(QWidget &widget, QSize size)
    {
        widget.resize(size);
        widget.show();
        QApplication::processEvents();
        widget.resize(size);
        QApplication::processEvents();
    }
};

// Types text as key presses, one character at a time (QTest::keyClicks knows only ASCII).
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Fails for every visible text control that is narrower than its text, or a label lower than
// its line. (Buttons keep the theme's fixed heights, which Cairo's tall line box overruns
// without its letters being cut.)
inline void expectNothingClipped(QWidget *root)
{
    const auto describe = [](QWidget *w) {
        return QStringLiteral("%1 %2").arg(
            QString::fromLatin1(w->metaObject()->className()), w->objectName());
    };
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w);
            label && !label->wordWrap() && !label->text().isEmpty()) {
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(describe(w));
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << qPrintable(describe(w));
        } else if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w)) {
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(describe(w));
        }
    }
}
