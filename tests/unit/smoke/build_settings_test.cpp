/*
 * Pins the built-in server, tile and scale addresses to the local machine, so a default build
 * reaches no other host.
 */
#include "core/config/build_settings.h"

#include <QString>
#include <gtest/gtest.h>

TEST(BuildSettings, DefaultsStayOnLoopback)
{
    EXPECT_TRUE(QString::fromUtf8(brantel::build::serverUrl).startsWith(QStringLiteral("http://127.0.0.1")));
    EXPECT_TRUE(QString::fromUtf8(brantel::build::tileUrl).startsWith(QStringLiteral("http://127.0.0.1")));
    EXPECT_EQ(QString::fromUtf8(brantel::build::defaultScaleHost), QStringLiteral("127.0.0.1"));
}
