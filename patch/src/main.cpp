/*
 * Windows GUI entry point; the exit code is whatever fenster::lauf returns.
 */
#include <windows.h>

#include "fenster.hpp"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return fenster::lauf(); }
