# Tests of the window: the headless shell tests and the end-to-end test in a real X server.
