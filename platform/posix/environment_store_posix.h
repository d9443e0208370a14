// EnvironmentStore over the files the desktop session and login shells read: the current user's
// environment.d, and for all users /etc/environment.d plus a profile.d script.
#pragma once

#include <string>

#include "interfaces/environment_store.h"

namespace quillaven {

class PosixEnvironmentStore : public EnvironmentStore {
 public:
  // allUsersRoot is the folder that holds etc/environment.d and etc/profile.d, ending in "/";
  // only tests give anything but "/".
  explicit PosixEnvironmentStore(std::string allUsersRoot = "/")
      : allUsersRoot_(std::move(allUsersRoot)) {}

  std::unique_ptr<EnvironmentKey> Open(EnvironmentScope scope, bool create) override;

  // $XDG_CONFIG_HOME/environment.d/61-quillaven.conf (~/.config when that is unset or relative);
  // empty when the user has no home folder.
  static std::string CurrentUserFile();
  // <root>etc/environment.d/60-quillaven.conf
  std::string AllUsersFile() const;
  // <root>etc/profile.d/quillaven.sh
  std::string AllUsersProfile() const;

 private:
  std::string allUsersRoot_;
};

}  // namespace quillaven
