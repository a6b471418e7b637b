#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <memory>

#include "core/offline/network_monitor.h"
#include "core/supabase/supabase_client_manager.h"
#include "features/auth/bloc/auth_bloc.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/screen_test.h"
#include "support/scripted_host_lookup.h"
#include "support/test_environment.h"

// The authentication state holder over the fake backend, and the window of ScreenWindowTest to
// show one of its screens in, alone.
class AuthScreenTest : public ScreenWindowTest
{
protected:
    AuthScreenTest()
        : auth(std::make_unique<AuthBloc>())
    {
    }

    // Shows `screen` alone in the window, `width` wide, and records where it asks to go.
    template<typename Screen> Screen *show(Screen *screen, int width = 1200, int height = 900)
    {
        QObject::connect(screen, &Screen::navigationRequested, &window,
            [this](const QString &location) { navigations << location; });
        window.layout()->addWidget(screen);
        window.resize(width, height);
        window.show();
        QApplication::processEvents();
        return screen;
    }

    // The message under a field, empty when it passed.
    QString errorUnder(const char *field) const
    {
        QLabel *error = window.findChild<QLabel *>(QString::fromLatin1(field) + QStringLiteral("Error"));
        return error && !error->isHidden() ? error->text() : QString();
    }

    int authRequests(const QString &endpoint) const
    {
        return int(fake.requestsTo(QStringLiteral("POST"), QStringLiteral("/auth/v1/") + endpoint).size());
    }

    std::unique_ptr<AuthBloc> auth;
    QStringList navigations;
};
