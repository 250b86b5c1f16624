// Every name the page may call on the host: the seven commands and the granted platform
// operations. The host's tests read this list as text and compare it with the host's own route
// table, so it stays one single-quoted name per line. hostContract.ts gives each name its
// arguments and its answer.
export const HOST_CALL_NAMES = [
  'md_read_folder',
  'md_read_manual',
  'db_get_settings',
  'db_save_settings',
  'app_exe_dir',
  'app_docs_dir',
  'app_quit',
  'platform:listen',
  'platform:unlisten',
  'platform:app_version',
  'platform:update_base_url',
  'platform:pick_folder',
  'platform:message',
  'platform:open_url',
  'platform:fetch_update_manifest',
  'platform:take_open_request',
  'platform:take_start_notice',
] as const;

export type HostCallName = (typeof HOST_CALL_NAMES)[number];
