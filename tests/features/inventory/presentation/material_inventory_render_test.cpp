/*
 * Renders the inventory screen and its sell dialog to image files and checks how many were made,
 * not how they look. The screen is opened once at the wide size and then resized, so the narrow
 * images show the same window after its layout has adapted. The dialog is opened afresh for each
 * image.
 */
#include <QDialog>

#include "inventory_screen_fixture.h"

namespace {

using InventoryRender = InventoryScreenTest;

} // namespace

// Written into the test-output folder "inventory": the stock with low, empty and available
// materials, and the sell dialog, in Arabic and English, light and dark, wide and narrow.
TEST_F(InventoryRender, TheStockAndTheSellDialogWideAndNarrow)
{
    addMaterial("m1", QStringLiteral("مذكرة الفيزياء - الصف الأول الثانوي"), 3, 50);
    addMaterial("m2", QStringLiteral("ملزمة الكيمياء العضوية"), 0, 35);
    addMaterial("m3", "English Grammar Booklet", 24, 60);
    addSale("ms1", "st1", 2, QDateTime(QDate(2026, 1, 14), QTime(11, 0)));

    for (const int width : { 1440, 390 }) {
        SCOPED_TRACE(width);
        const QString size = QString::number(width);
        // Opened only in the first pass; the second pass reuses the window and its loaded data.
        if (width == 1440)
            openInventory(width, 900);
        else
            resize(width, 844);
        settle();
        const QStringList screens = renderAll("inventory", "inventory_stock_" + size, [this]() -> QWidget * {
            EXPECT_EQ(cards().size(), 3);
            return nullptr;
        });
        // Two languages times two themes make 4 images.
        EXPECT_EQ(screens.size(), 4);

        // A QPointer turns null by itself when the dialog is destroyed, so the checks below do not
        // touch a deleted dialog from the previous image.
        QPointer<QDialog> dialog;
        const QStringList dialogs
            = renderAll("inventory", "inventory_sell_dialog_" + size, [&]() -> QWidget * {
                  if (dialog)
                      dialog->close();
                  settle();
                  MaterialCard *available = card("English Grammar Booklet");
                  if (!available)
                      return nullptr;
                  click(available->findChild<QAbstractButton *>("sellButton"));
                  dialog = qobject_cast<QDialog *>(shown("sellMaterialDialog"));
                  EXPECT_NE(dialog, nullptr);
                  if (dialog)
                      type("sellQuantityField", "2");
                  return dialog;
              });
        EXPECT_EQ(dialogs.size(), 4);
        // The dialog of the last image is still open here and would otherwise cover the stock in
        // the narrow pass.
        if (dialog)
            dialog->close();
        settle();
    }
}
