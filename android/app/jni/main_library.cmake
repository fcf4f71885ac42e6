# How app/'s entry is compiled into the game's native library ("libmain.so", which SDL's activity
# loads and whose SDL_main it calls): as SDL_main with C linkage, with the Java host
# (ORVANE_JAVA_HOST ORVANE_WINDOW) and with the window front end built in (ORVANE_WINDOW; without it the entry
# would hand a window run over to a second program, orvane-window, which a phone does not have).
# Read by the Android build (CMakeLists.txt here) and by the desktop's tests, which compile the
# entry the same way and check it (tests/CMakeLists.txt, AndroidEntry).
set(orvane_android_main_definitions main=SDL_main ORVANE_JAVA_HOST ORVANE_WINDOW)
set(orvane_android_main_options -include ${CMAKE_CURRENT_LIST_DIR}/sdl_main.h)
