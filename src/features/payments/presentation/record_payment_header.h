#pragma once

#include <QWidget>

#include "features/payments/presentation/payment_item_kinds.h"

class AppButton;
class QLabel;
class QToolButton;

// The payment form's header: the title over a diagonal gradient in the billing colour with its
// icon large and faint, a back arrow and "حفظ". It is 160 high at the top of the form and shrinks
// to a 64-high bar as the form scrolls under it.
class RecordPaymentHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordPaymentHeader)
public:
    static constexpr int expandedHeight = 160;
    static constexpr int collapsedHeight = 64;

    explicit RecordPaymentHeader(QWidget *parent = nullptr);

    void setLook(const PaymentItemKinds::HeaderLook &look);
    // How far the form below has scrolled.
    void setScrolled(int offset);
    void setSaving(bool saving);

    AppButton *saveButton() const { return m_save; }
    QToolButton *backButton() const { return m_back; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaymentItemKinds::HeaderLook m_look;
    QToolButton *m_back;
    QLabel *m_title;
    AppButton *m_save;
};
