#pragma once

#include "RecordingBoxes.h"
#include "app/CMainFrame.h"
#include "app/WindowWiring.h"
#include "document/CZettelkramDoc.h"
#include "view/CZettelkramView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The main window with the list as its view and every window's wiring, as
// the program makes them, over a document the test fills first; message
// boxes are answered and recorded. A test that keeps a grammar file keeps
// it in `dir`.
class WiredWindowsTest : public ::testing::Test
{
protected:
    WiredWindowsTest() { SetMessageBoxes(&boxes); }
    ~WiredWindowsTest() override
    {
        windows.reset();
        SetMessageBoxes(nullptr);
    }

    // The view and the wiring, over the document as it is now.
    void Wire()
    {
        view = new CZettelkramView(&doc, &frame);
        frame.setCentralWidget(view);
        windows = std::make_unique<WindowWiring>(doc, *view);
    }

    QTemporaryDir dir;
    RecordingBoxes boxes;
    CZettelkramDoc doc;
    CMainFrame frame;
    CZettelkramView* view = nullptr;
    std::unique_ptr<WindowWiring> windows;
};
