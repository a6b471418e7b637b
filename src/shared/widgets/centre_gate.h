#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class CenterProvider;
class QStackedLayout;

// The frame of a page that needs the signed-in account's centre: while the centre context knows
// no centre, only a notice, by default "لم يتم العثور على بيانات الحساب" (and nothing is read); the first
// time a centre is known, the page made by `makePage` for it, kept from then on (a later change
// of centre does not replace it).
class CentreGate final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CentreGate)
public:
    using PageFactory = std::function<QWidget *(const QString &centerId)>;

    static inline const QString defaultNotice = QStringLiteral("لم يتم العثور على بيانات الحساب");

    // The centre context is the root's and outlives the gate.
    CentreGate(CenterProvider &center, PageFactory makePage, QWidget *parent = nullptr,
        QString notice = defaultNotice);

    // None until a centre was known.
    QWidget *page() const { return m_page; }

private:
    void follow();
    QWidget *noCentreView();

    CenterProvider &m_center;
    PageFactory m_makePage;
    QString m_notice;
    QStackedLayout *m_stack;
    QPointer<QWidget> m_noCentre;
    QPointer<QWidget> m_page;
};
