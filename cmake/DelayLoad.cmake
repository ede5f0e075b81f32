# System DLLs that Tidewall.exe loads on first use rather than before its
# window can appear (under Wine each costs milliseconds at every start):
# the URL cache, sound, version resources, the file dialogs, sockets, the
# shell (first reached by the icon prefetch's worker), the list views' theme
# call, the gradient painter (first reached by the first paint), the common
# controls and COM (both first reached just after the window shows), COM's
# strings (first reached by the scheduled tasks page), and code-signature
# verification with its certificate library (first reached by a page that
# shows who signed its files).
#
# tidewall_system_library(TARGET SCOPE NAME...) links TARGET to each NAME's
# import library, or, for a program that sets the target property
# TIDEWALL_DELAY_LOAD, to a delay-import library made here from
# cmake/delayload/NAME.def. Those files list the functions the program calls,
# with their i686 argument sizes (x86_64 names carry no decoration); a
# function missing there still links, from the ordinary import library.
set(TIDEWALL_DELAY_LOADED wininet winmm version comdlg32 ws2_32 shell32 uxtheme msimg32 comctl32 ole32 oleaut32 wintrust crypt32)

function(tidewall_delay_library name out)
  set(lib ${CMAKE_BINARY_DIR}/delayload/lib${name}_delay.a)
  if(NOT TARGET delayload_${name})
    set(def ${CMAKE_BINARY_DIR}/delayload/${name}.def)
    set(source ${PROJECT_SOURCE_DIR}/cmake/delayload/${name}.def)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    set(kill_at --kill-at)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      string(REGEX REPLACE "@[0-9]+" "" text "${text}")
      set(kill_at)
    endif()
    file(GENERATE OUTPUT ${def} CONTENT "${text}")
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-delaylib ${lib} ${kill_at}
      DEPENDS ${def}
      COMMENT "Delay-import library for ${name}")
    add_custom_target(delayload_${name} DEPENDS ${lib})
  endif()
  set(${out} ${lib} PARENT_SCOPE)
endfunction()

function(tidewall_system_library target scope)
  foreach(name IN LISTS ARGN)
    if(name IN_LIST TIDEWALL_DELAY_LOADED)
      tidewall_delay_library(${name} lib)
      add_dependencies(${target} delayload_${name})
      target_link_libraries(${target} ${scope}
        "$<IF:$<BOOL:$<TARGET_PROPERTY:TIDEWALL_DELAY_LOAD>>,${lib},${name}>")
    else()
      target_link_libraries(${target} ${scope} ${name})
    endif()
  endforeach()
endfunction()
