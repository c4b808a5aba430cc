# cmake -DEND_TABLE=<update/RunEnd.h> -DOUTPUT=<RunEvents.mc> -P RunEventMessages.cmake
#
# Writes the message compiler's source of the event texts (records/RunEvents.h):
# one message per exit code of the end table's ExitCode enum, whose value is
# the event id. The enum is the one source: an exit code added there has its
# event text at the next build. The file is rewritten only when it changes,
# so that the message table is compiled again only then.
cmake_minimum_required(VERSION 3.20)
if(NOT END_TABLE OR NOT OUTPUT)
  message(FATAL_ERROR "RunEventMessages.cmake needs END_TABLE and OUTPUT")
endif()
file(READ "${END_TABLE}" table)
string(REGEX MATCH "enum class ExitCode : int {([^}]*)}" enum "${table}")
if(NOT enum)
  message(FATAL_ERROR "${END_TABLE} has no `enum class ExitCode : int { ... }`")
endif()
# Comments in the enum's body would hide or fake a value.
string(REGEX REPLACE "//[^\n]*" "" body "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "k[A-Za-z0-9_]+ *= *[0-9]+" entries "${body}")
if(NOT entries)
  message(FATAL_ERROR "the ExitCode enum of ${END_TABLE} lists no `kName = number`")
endif()

set(text [=[
; The texts of the program's events (records/RunEvents.h), compiled into its
; message table. Made at build time from the ExitCode enum of update/RunEnd.h
; by cmake/RunEventMessages.cmake: edit those, not this. The event id is the
; run's exit code; %1 is the outcome, %2 the update folder.
MessageIdTypedef=DWORD
SeverityNames=(Success=0x0)
LanguageNames=(English=0x409:MSG00409)
]=])
set(seen)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*= *([0-9]+)" "\\1" code "${entry}")
  if(code IN_LIST seen)
    message(FATAL_ERROR "exit code ${code} is in the ExitCode enum of ${END_TABLE} twice")
  endif()
  list(APPEND seen ${code})
  string(APPEND text "
MessageId=${code}
Severity=Success
SymbolicName=QUELVO_RUN_END_${code}
Language=English
Quelvo update ended with exit code ${code}: %1.%nUpdate folder: %2
.
")
endforeach()

set(previous)
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
