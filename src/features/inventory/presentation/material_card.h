#pragma once

#include <QFrame>
#include <QString>

#include "core/theme/tone_colors.h"
#include "features/inventory/domain/material_entity.h"

// What a stock reads as: out (0 or less), low (5 or less) or available, its badge and tone.
struct StockLevel
{
    QString badge;
    Tone tone;
    bool isLow;

    static StockLevel of(qint64 stock);
};

// One material in the stock grid: its name, price and stock badge, the sell button (disabled
// without a copy in stock) and the delete button. The border takes the badge's colour when the
// stock is low or out.
class MaterialCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaterialCard)
public:
    explicit MaterialCard(const MaterialEntity &material, QWidget *parent = nullptr);

signals:
    void sellRequested();
    void deleteRequested();
};
