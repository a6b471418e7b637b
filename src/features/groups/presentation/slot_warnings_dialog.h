#pragma once

#include <QDialog>
#include <QStringList>

// What a batch of slots ran into: how many were added, then one red line per refused day or busy
// teacher.
class SlotWarningsDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlotWarningsDialog)
public:
    SlotWarningsDialog(int added, const QStringList &warnings, QWidget *parent = nullptr);
};
