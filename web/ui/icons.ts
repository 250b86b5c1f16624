// Outline drawings on a 24-unit grid, one path each (sub-paths allowed), stroked by Icon.vue.
export const ICON_PATHS: Readonly<Record<string, string>> = {
  folder: 'M3 7a2 2 0 0 1 2-2h4.2l2 2H19a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2Z',
  'folder-open':
    'M3 17V7a2 2 0 0 1 2-2h4.2l2 2H17a2 2 0 0 1 2 2v1.5M3 17l2.4-5.7A2 2 0 0 1 7.2 10h13.3a1 1 0 0 1 .95 1.3l-1.9 6.3A2 2 0 0 1 17.6 19H5a2 2 0 0 1-2-2Z',
  file: 'M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8ZM14 3v5h5',
  book: 'M5 19V5.5A2.5 2.5 0 0 1 7.5 3H19v14H7.5A2.5 2.5 0 0 0 5 19.5 2.5 2.5 0 0 0 7.5 22H19v-5M9 7.5h6',
  refresh: 'M20 12a8 8 0 1 1-2.34-5.66L20 8.7M20 3.5v5.2h-5.2',
  printer:
    'M7 9V3h10v6M7 18H5a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2h-2M7 14h10v7H7Z',
  settings:
    'M19.07 9.81L21.31 10.11L21.31 13.89L19.07 14.19L18.55 15.45L19.92 17.25L17.25 19.92L15.45 18.55L14.19 19.07L13.89 21.31L10.11 21.31L9.81 19.07L8.55 18.55L6.75 19.92L4.08 17.25L5.45 15.45L4.93 14.19L2.69 13.89L2.69 10.11L4.93 9.81L5.45 8.55L4.08 6.75L6.75 4.08L8.55 5.45L9.81 4.93L10.11 2.69L13.89 2.69L14.19 4.93L15.45 5.45L17.25 4.08L19.92 6.75L18.55 8.55ZM12 9a3 3 0 1 0 0 6 3 3 0 1 0 0-6Z',
  sun: 'M12 8a4 4 0 1 0 0 8 4 4 0 1 0 0-8ZM12 2v2M12 20v2M4.93 4.93l1.41 1.41M17.66 17.66l1.41 1.41M2 12h2M20 12h2M6.34 17.66l-1.41 1.41M19.07 4.93l-1.41 1.41',
  moon: 'M20.5 14.2A8.5 8.5 0 1 1 9.8 3.5a6.8 6.8 0 0 0 10.7 10.7Z',
  x: 'M6 6l12 12M18 6L6 18',
  'chevron-down': 'M6 9l6 6 6-6',
  'chevron-right': 'M9 6l6 6-6 6',
  alert: 'M10.3 4.1L2.2 18a2 2 0 0 0 1.73 3h16.14a2 2 0 0 0 1.73-3L13.7 4.1a2 2 0 0 0-3.4 0ZM12 9.5v4M12 17h.01',
  power: 'M12 2.5v9M17.7 6.3a8.5 8.5 0 1 1-11.4 0',
  search: 'M11 4a7 7 0 1 0 0 14 7 7 0 1 0 0-14ZM20 20l-4-4',
  list: 'M9 6h11M9 12h11M9 18h11M4.5 6h.01M4.5 12h.01M4.5 18h.01',
  copy: 'M9 9h10a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H11a2 2 0 0 1-2-2ZM5 15a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h8a2 2 0 0 1 2 2',
};

export function iconPath(name: string): string {
  return Object.hasOwn(ICON_PATHS, name) ? ICON_PATHS[name] : ICON_PATHS.file;
}
