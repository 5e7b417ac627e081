#pragma once

namespace app {

// Registers the program's window classes with the window runtime.
void registerForms();

// Loads the frame (its load handler is the start-up sequence) and shows it.
void start();

}  // namespace app
