#pragma once

#include "auth/authtoken.h"
#include "auth/user.h"
#include "net/jsonfields.h"

// The logged-in user: read from the server (wrapped in "data") and from the stored login.
Json toJson(const User &user);
User userFromJson(const Json &json);

// The token: read from the token answer (no "obtained_at": obtained `now`) and from storage.
Json toJson(const AuthToken &token);
AuthToken authTokenFromJson(const Json &json, const QDateTime &now = QDateTime::currentDateTime());
