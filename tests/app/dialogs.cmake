# The main window, its preview and Save, driven through the controls' numbers with every dialog
# answered by a scripted seam. Each test runs in a fresh working directory.
find_package(Qt6 REQUIRED COMPONENTS Test)

add_executable(dialog_tests
    ${CMAKE_CURRENT_LIST_DIR}/TessaraDlgLayoutTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaraDlgSaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaraDlgTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaraDlgTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TessaraDlgTestSupport.h
)
target_compile_definitions(dialog_tests PRIVATE ZX_USE_UTF8)
target_link_libraries(dialog_tests PRIVATE tessara_app tessara_test_support Qt6::Test GTest::gtest_main PkgConfig::ZXING tessara_warnings)
gtest_discover_tests(dialog_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The program without arguments, and the application object, which makes its own QApplication:
# apart from the window tests, whose QApplication lives for the whole run.
add_executable(app_tests
    ${CMAKE_CURRENT_LIST_DIR}/TessaraAppTest.cpp
)
target_compile_definitions(app_tests PRIVATE TESSARA_EXECUTABLE="$<TARGET_FILE:tessara>")
target_link_libraries(app_tests PRIVATE tessara_app GTest::gtest_main tessara_warnings)
add_dependencies(app_tests tessara)
gtest_discover_tests(app_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
