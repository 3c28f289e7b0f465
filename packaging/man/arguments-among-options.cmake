# SPDX-License-Identifier: Apache-2.0
# help2man sets the "Arguments:" block of a program's --help as a subsection
# of OPTIONS headed "Arguments:", a heading no manual page has. This sets the
# arguments among the options instead, each name in italics as the synopsis
# has it (zelvan-cli(1) sets a command's arguments the same way).
#
#   cmake -DPAGE=path/to/program.1 -P arguments-among-options.cmake

cmake_minimum_required(VERSION 3.21)

if(NOT PAGE)
    message(FATAL_ERROR "usage: cmake -DPAGE=program.1 -P arguments-among-options.cmake")
endif()

file(READ "${PAGE}" page)
# Semicolons and brackets would upset CMake's lists.
string(REPLACE ";" "@SEMI@" page "${page}")
string(REPLACE "[" "@LB@" page "${page}")
string(REPLACE "]" "@RB@" page "${page}")
string(REPLACE "\n" ";" lines "${page}")

set(result "")
set(inside FALSE)
set(tag_follows FALSE)
foreach(line IN LISTS lines)
    if(line STREQUAL ".SS \"Arguments:\"")
        set(inside TRUE)
        continue()
    elseif(line MATCHES "^\\.S[HS] ")
        set(inside FALSE)
    endif()
    if(inside AND tag_follows)
        set(line "\\fI${line}\\fR")
    endif()
    set(tag_follows FALSE)
    if(inside AND line STREQUAL ".TP")
        set(tag_follows TRUE)
    endif()
    string(APPEND result "${line}\n")
endforeach()

string(REGEX REPLACE "\n$" "" result "${result}")
string(REPLACE "@SEMI@" ";" result "${result}")
string(REPLACE "@LB@" "[" result "${result}")
string(REPLACE "@RB@" "]" result "${result}")
file(WRITE "${PAGE}" "${result}")
