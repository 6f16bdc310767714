#pragma once
// Logging the user in against a remote application server. The shell asks once
// and hands user and password to the work center, which keeps them for the
// session (every connection opened afterwards authenticates with them); the
// in-process server needs no password.
//
// Script mode never asks: the password is the first line of --password-file, or
// VELMORA_PASSWORD. On a screen the login dialog asks.
#include <exception>
#include <optional>
#include <string>

#include "platform/vcl/Form.h"

class TEdit;
class TLabel;

// The password of --password-file (its first line without the line end) when a
// file is named, else VELMORA_PASSWORD, else nothing. Raises Exception when the
// named file cannot be read.
std::optional<std::string> ScriptPassword(const std::string& passwordFile);

// What the login dialog says of a refused login. The server's own words are the
// default; the refusals the client knows by their error class (wrong user or
// password, logins slowed down after failures, server busy) are read from the
// dialog's language file, so that an English interface says them in English.
std::string LoginRefusal(const std::exception& error);

// `TfrmLogin`: asks for user and password. `edUser` starts with the session's
// user and `edPassword` shows "*" for each character; Enter (`btnOK`) logs in,
// Escape (`btnCancel`) gives up. `lblError` shows why the previous attempt was
// refused.
class TfrmLogin : public TForm {
    VELMORA_CLASS(TfrmLogin)
public:
    TfrmLogin(TComponent* owner, const std::string& server, const std::string& user, const std::string& refusal);

    // Runs the dialog modally: true after OK, with the user (trimmed) and the
    // password as typed; false after Cancel.
    bool Execute(std::string& user, std::string& password);

private:
    // Applies the interface language's "TfrmLogin" file to the dialog's
    // components by name, when there is one.
    void Translate();

    TEdit* edUser_;
    TEdit* edPassword_;
};
