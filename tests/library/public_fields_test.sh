#!/usr/bin/env bash
# The public classes as another program's code meets them, through the
# installed headers only: a program reads the state of a TCTaskList, a
# TCGestMsg and a TOBuffer through accessors, and cannot write it, nor reach
# it through a class of its own named like a test peer.
#   public_fields_test.sh CXX INCLUDE_DIR...
# A program that reads everything compiles; each statement of the table
# below, added to it alone, must fail to compile on its own line.
set -u
cxx=$1; shift
includes=()
for dir in "$@"; do includes+=(-I "$dir"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# program STATEMENT: the reading program with STATEMENT on line 24 (of
# main), then a class of the program's own on line 30 when STATEMENT
# starts with "class:".
program() {
  local statement=$1 own_class=""
  if [[ $statement == class:* ]]; then own_class=${statement#class:}; statement=""; fi
  cat <<EOF
#include <convtaux/message_link.h>
#include <convtaux/slot_buffer.h>
#include <convtaux/task_list.h>

#include <cstdint>

using namespace convtaux;

int Read(const TCTaskList &tasks, const TCGestMsg &link, const TOBuffer &buffer)
{
    int sum = tasks.TaskIndex_() + tasks.ThreadIds_()[0] + tasks.ProcCount_() + tasks.Err_().Code;
    sum += tasks.ProcOverflow_() + tasks.ThreadOverflow_() + tasks.ThreadCount_();
    sum += (tasks.TaskNameList_() != nullptr) + link.Linked_() + link.Handle_() + link.Mode_();
    sum += link.ItemId_() + link.Kind_() + link.RecSize_() + link.Buffer_().TotalSize();
    sum += (link.PtView_() != nullptr) + static_cast<int>(link.TaskName_().size());
    sum += buffer.TotalSize() + buffer.BuffNumber() + buffer.BuffSize() + buffer.Share();
    sum += buffer.FileFlag() + buffer.Err().Code + (buffer.PtGlobalMem_() != nullptr);
    return sum + buffer.ReservedGeneration_();
}

int Write(TCTaskList &tasks, TCGestMsg &link, TOBuffer &buffer)
{
    (void)tasks; (void)link; (void)buffer;
    ${statement}
    return Read(tasks, link, buffer);
}

int main() { return 0; }

${own_class}
EOF
}

compile() { "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra "${includes[@]}" -x c++ - 2>&1; }

# The reading program compiles as it stands.
if ! said=$(program "" | compile); then
  echo "FAIL: the program that only reads does not compile:"; echo "$said"; failures=$((failures + 1))
fi

# Writes of the state, each refused at its own line (24, or 30 for a class).
refused=(
  'buffer.TotalSize = 5;'
  'buffer.TotalSize() = 5;'
  'buffer.Err().Code = 0;'
  'TPError &record = buffer.Err(); (void)record;'
  'buffer.totalSize_ = 5;'
  'buffer.PtGlobalMem_()[0] = 1;'
  'link.Linked_ = true;'
  'link.Linked_() = true;'
  'link.Buffer_().FKillItem(0);'
  'link.impl_ = nullptr;'
  'tasks.TaskIndex_ = 3;'
  'tasks.TaskIndex_() = 3;'
  'tasks.ThreadIds_()[0] = 7;'
  'tasks.Err_().Code = 0;'
  'tasks.impl_.reset();'
  'class:namespace convtaux { class TCTaskListTestPeer { public: static bool Set(const TCTaskList &t) { return t.impl_ != nullptr; } }; }'
  'class:namespace convtaux { class TCGestMsgTestPeer { public: static bool Set(const TCGestMsg &l) { return l.impl_ != nullptr; } }; }'
)
for statement in "${refused[@]}"; do
  line=24
  [[ $statement == class:* ]] && line=30
  if said=$(program "$statement" | compile); then
    echo "FAIL: compiles, but may not: $statement"; failures=$((failures + 1))
  elif ! grep -q "^<stdin>:$line:" <<<"$said"; then
    echo "FAIL: refused, but not for its own line $line: $statement"; echo "$said"; failures=$((failures + 1))
  else
    echo "ok: refused: $statement"
  fi
done

((failures == 0)) && echo "public_fields_test: ok"
exit $((failures > 0))
