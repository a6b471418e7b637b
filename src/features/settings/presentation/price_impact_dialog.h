#pragma once

#include <QDialog>

#include "features/settings/domain/price_impact.h"

// What a new monthly price would do to the pending invoices, as the backend's simulation answered:
// either that nothing changes, or how many invoices change, the expected difference in revenue and
// a few of the students concerned.
class PriceImpactDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PriceImpactDialog)
public:
    PriceImpactDialog(const PriceImpact &impact, QWidget *parent);
};
