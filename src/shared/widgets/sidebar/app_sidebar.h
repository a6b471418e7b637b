#pragma once

#include <QDateTime>
#include <QFrame>
#include <QPointer>
#include <QString>

#include "core/l10n/app_strings.h"
#include "shared/widgets/redraw_focus.h"

class ClockTimer;
class QScrollArea;
class SidebarItem;

// The main navigation of the signed-in screens. It is given everything it shows (the user's role,
// the current location, the unread count, the language, its width) and asks for navigation and for
// collapsing through signals; it looks nothing up itself.
class AppSidebar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSidebar)
public:
    static constexpr int collapsedWidth = 72;
    static constexpr int expandedWidth = 240;
    // The content switches to the compact form while the width is below this, also mid-animation.
    static constexpr int compactBelow = 150;
    static constexpr qint64 resizeMs = 250;

    explicit AppSidebar(bool isCollapsed = false, QWidget *parent = nullptr);
    ~AppSidebar() override;

    // The role the server resolved for the user; only the managers see the whole menu.
    void setRole(const QString &role);
    // The router's current location, query included.
    void setLocation(const QString &location);
    void setUnreadCount(int count);
    // The language of the titles; the program's current table until set.
    void setStrings(const AppStrings &strings);
    // Animates to the narrow or the full width.
    void setCollapsed(bool collapsed);
    // Whether the sidebar offers collapsing and expanding (toggle button, tap on the logo).
    void setToggleAvailable(bool available);

    bool isCollapsed() const { return m_isCollapsed; }
    bool isCompact() const { return m_width < compactBelow; }
    SidebarItem *itemFor(const QString &key) const;

signals:
    void navigationRequested(const QString &location);
    void toggleRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader();
    QWidget *buildEntries();
    QWidget *buildFooter();
    void refreshSelection();
    void onAnimationTick();
    void applyWidth(int width);
    // The entries take their dense rows when the list is too short for the roomy ones.
    void fitEntries();

    QString m_role;
    QString m_location;
    int m_unreadCount = 0;
    AppStrings m_strings;
    bool m_isCollapsed;
    bool m_isToggleAvailable = false;
    int m_width;
    bool m_builtCompact = false;
    QPointer<QWidget> m_content;
    QPointer<QScrollArea> m_list;
    // The height of the list's content with its roomy rows.
    int m_roomyHeight = 0;
    // The keyboard stays on the sidebar while it is drawn anew (collapsed, expanded, relabelled).
    RedrawFocus m_redrawFocus { *this };

    ClockTimer *m_animation = nullptr;
    QDateTime m_animationStart;
    int m_animationFrom = 0;
};
