/*
 * Checks TScopeGuard. The callable given at construction runs when the guard leaves scope, by
 * normal exit or by exception, unless Dismiss was called first. An exception thrown by that
 * callable is dropped while another exception is already propagating, and reaches the caller
 * otherwise.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Exception.h"
#include "platform/core/ScopeGuard.h"

TEST(ScopeGuard, RestoresOnEveryExitUnlessDismissed) {
    struct Case {
        const char* name;
        bool fail;
        bool dismiss;
        bool restored;
    };
    const Case cases[] = {
        {"normal exit", false, false, true},
        {"exception", true, false, true},
        {"dismissed after success", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool flag = true;
        try {
            TScopeGuard restore([&] { flag = false; });
            if (c.fail) throw Exception("fails");
            if (c.dismiss) restore.Dismiss();
        } catch (const Exception&) {
        }
        // flag starts true and the guard sets it to false, so it ends false exactly when the undo
        // ran.
        EXPECT_EQ(!c.restored, flag);
    }
}

TEST(ScopeGuard, TheFirstErrorWinsWhenTheUndoFailsDuringUnwinding) {
    try {
        const TScopeGuard restore([] { throw std::runtime_error("undo failed"); });
        throw Exception("the real error");
    } catch (const Exception& e) {
        EXPECT_EQ("the real error", e.Message());
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the undo's error replaced the first: " << e.what();
    }
    // Without an error in flight, a failing undo reaches the caller.
    EXPECT_THROW({ const TScopeGuard restore([] { throw std::runtime_error("undo failed"); }); }, std::runtime_error);
}
