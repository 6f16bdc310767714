#pragma once
// `TScopeGuard`: puts state back when a scope ends, however it ends. Every layer
// restores flags, counters, canvases and half-built objects with it instead of
// `catch (...) { restore; throw; }`:
//
//     choosing_ = true;
//     const TScopeGuard restore([this] { choosing_ = false; });   // on every path
//
//     TForm* form = CreateForm();
//     TScopeGuard freeOnError([form] { form->Free(); });
//     Fill(form);
//     freeOnError.Dismiss();                                       // on failure only
//     return form;
//
// The undo action runs once, in the guard's destructor, unless Dismiss() was
// called. When the scope is left by an exception and the undo action raises as
// well, the second error is dropped so that the first one reaches the caller
// (two errors in flight would end the program). When the scope is left normally,
// an error of the undo action reaches the caller.
//
// Guards are neither copied nor moved: one guard, one scope.
#include <exception>
#include <utility>

template <typename F>
class TScopeGuard {
public:
    explicit TScopeGuard(F undo) noexcept(noexcept(F(std::move(undo))))
        : undo_(std::move(undo)), exceptions_(std::uncaught_exceptions()) {}
    TScopeGuard(const TScopeGuard&) = delete;
    TScopeGuard& operator=(const TScopeGuard&) = delete;

    ~TScopeGuard() noexcept(false) {
        if (!armed_) return;
        if (std::uncaught_exceptions() > exceptions_) {
            try {
                undo_();
            } catch (...) {
                // The error already on its way is the one the caller must see.
            }
            return;
        }
        undo_();
    }

    // The scope succeeded: the undo action does not run.
    void Dismiss() noexcept { armed_ = false; }

private:
    F undo_;
    int exceptions_;
    bool armed_ = true;
};
