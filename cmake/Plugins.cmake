# add_vindrasol_plugin(<target> NAME <class name> IDENTIFIER <bundle id>
#                      SOURCES <main.cpp ...> [LIBRARIES ...] [RESOURCES <files...>]
#                      [RESOURCE_TARGETS <targets that make the resources>]
#                      [BUNDLES_DIR <folder, for test-only bundles>]
#                      [WITHOUT_MAIN (a test module that must fail to load)])
#
# Builds a plug-in module into its bundle folder bundles/<name>/: the module file
# <name>.so, the file "identifier" holding the bundle identifier, and Resources/.
# Only `main` is exported (the test <target>_exports checks it). The module defines
#   const char* const kPluginBundleIdentifier
# (the build setting PluginBundleIdentifier) for the shared code's bundle lookup.
function(add_vindrasol_plugin target)
    cmake_parse_arguments(P "WITHOUT_MAIN" "NAME;IDENTIFIER;BUNDLES_DIR" "SOURCES;LIBRARIES;RESOURCES;RESOURCE_TARGETS" ${ARGN})
    if(NOT P_BUNDLES_DIR)
        set(P_BUNDLES_DIR ${VINDRASOL_BUNDLES_DIR})
        # A shipped plug-in: part of what `make demo` builds.
        set_property(GLOBAL APPEND PROPERTY VINDRASOL_SHIPPED_PLUGINS ${target})
    endif()
    set(bundle ${P_BUNDLES_DIR}/${P_NAME})
    # The identifier reaches the shared code as a symbol of the module itself.
    set(id_source ${CMAKE_CURRENT_BINARY_DIR}/${target}_bundle_identifier.cpp)
    file(WRITE ${id_source}.in
        "extern const char* const kPluginBundleIdentifier;\n"
        "const char* const kPluginBundleIdentifier = \"${P_IDENTIFIER}\";\n")
    configure_file(${id_source}.in ${id_source} COPYONLY)
    add_library(${target} MODULE ${P_SOURCES} ${id_source})
    target_link_libraries(${target} PRIVATE ${P_LIBRARIES} vindrasol_host vindrasol_platform)
    target_compile_definitions(${target} PRIVATE PluginBundleIdentifier="${P_IDENTIFIER}")
    set_target_properties(${target} PROPERTIES
        PREFIX "" OUTPUT_NAME "${P_NAME}" SUFFIX ".so"
        LIBRARY_OUTPUT_DIRECTORY ${bundle})
    target_link_options(${target} PRIVATE
        -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin.map
        -Wl,--exclude-libs,ALL -Wl,-Bsymbolic -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/plugin.map)
    if(VINDRASOL_FUZZ)
        # clang keeps the sanitizer and fuzzer runtimes in the program that loads the module.
        target_link_options(${target} PRIVATE -Wl,-z,undefs)
    endif()
    file(MAKE_DIRECTORY ${bundle}/Resources)
    file(WRITE ${bundle}/identifier "${P_IDENTIFIER}\n")
    # Each resource is copied again whenever the file that makes it changes, not
    # only when the module relinks.
    set(copies)
    foreach(res ${P_RESOURCES})
        get_filename_component(res_name ${res} NAME)
        add_custom_command(OUTPUT ${bundle}/Resources/${res_name}
            COMMAND ${CMAKE_COMMAND} -E copy ${res} ${bundle}/Resources/${res_name}
            DEPENDS ${res} ${P_RESOURCE_TARGETS}
            VERBATIM)
        list(APPEND copies ${bundle}/Resources/${res_name})
    endforeach()
    if(copies)
        add_custom_target(${target}_resources DEPENDS ${copies})
        add_dependencies(${target} ${target}_resources)
    endif()
    if(P_RESOURCE_TARGETS)
        add_dependencies(${target} ${P_RESOURCE_TARGETS})
    endif()
    set(exports main)
    if(P_WITHOUT_MAIN)
        set(exports "")
    endif()
    add_test(NAME ${target}_exports
        COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${target}>
            "-DEXPORTS=${exports}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckExports.cmake)
endfunction()
