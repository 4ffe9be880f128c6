#pragma once
// A client of a real records server, registered as the program registers it and logged on, in a home of
// its own; the message windows with a link are answered and written down.

#include "answering.h"
#include "serverclientfixture.h"

#include <gtest/gtest.h>

#include <memory>

class TLoggedOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FServer.Error().isEmpty()) << FServer.Error().toStdString();
        FHome = std::make_unique<TClientHome>();
        FClient = std::make_unique<TClientFixture>(FServer);
        ASSERT_TRUE(FClient->LogOn(FServer));
        // After the client, which installs the real message window.
        FPopups = std::make_unique<TAnsweringMessageAndUrl>();
    }
    void TearDown() override
    {
        FPopups.reset();
        FClient.reset();
        FHome.reset();
    }

    TSerixServerProcess FServer;
    std::unique_ptr<TClientHome> FHome;
    std::unique_ptr<TClientFixture> FClient;
    std::unique_ptr<TAnsweringMessageAndUrl> FPopups;
};
