#pragma once
// Included before app/main.cpp on Android, whose `main` is compiled as SDL_main: SDL's activity
// calls SDL_main (with C linkage) in the library "main".
extern "C" int SDL_main(int argc, char* argv[]);
