// A batch window shown over a main window, in a fresh working folder (no SetInfo.ini), with the
// scripted seam installed and a display depth of 24 bits: for the tests of its short dialogs.
#pragma once

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "BatGenerateDlg.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "ScriptedSeam.h"
#include "TessaraDlg.h"
#include "WorkingFolder.h"

class BatchWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setDialogs(&m_seam);
        DisplayDepth::setFixed(24);
        m_window = std::make_unique<CBatGenerateDlg>(m_main);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override {
        m_window.reset();
        setDialogs(nullptr);
        DisplayDepth::setProvider({});
    }

    testkit::WorkingFolder m_folder;
    testkit::ScriptedSeam m_seam;
    CTessaraDlg m_main;
    std::unique_ptr<CBatGenerateDlg> m_window;
};
