// The administrator-rights marker of the buttons that need those rights. Qt's styles outside
// Windows have none, so the program draws its own shield.
#pragma once

#include <QIcon>

QIcon AdministratorShieldIcon();
